# Two entry points: `make run` builds and starts the engine,
# `make test` builds all four programs and runs every test, a short fuzzing
# run included; `make fuzz FUZZ_SECONDS=3600` fuzzes each target that long.
JOBS ?= $(shell nproc)
X64 := build/x64
X86 := build/x86
ASAN := build/asan
TSAN := build/tsan
FUZZ := build/fuzz
# Seconds of fuzzing per target: `make fuzz` as long as asked, `make test` briefly.
FUZZ_SECONDS ?= 60
FUZZ_TEST_SECONDS ?= 15

# The default opening book, built by the engine's own "/CB" from the games
# in data/ into the folder `make run` starts the engine in.
BOOK := ZarnBook.bin
BOOK_PGN := data/selfplay.pgn

.PHONY: all run test x64 x86 asan tsan fuzz-build fuzz fuzz-short deps deps-base smoke clean long-perft soak soak-xboard book tablebases

all: x64

# The 64-bit programs are optimised with a profile of the engine's own
# benchmark and of perft over the test positions (PROFILE), recorded by
# programs built for that in PROFILE_BUILD, and linked with link-time
# optimisation. The profile is recorded again when a source changes.
PROFILE := build/profile
PROFILE_BUILD := build/profile-gen
PROFILE_SOURCES := $(shell find board book common eval platform search shell tablebase tools \
                     -name '*.cpp' -o -name '*.h') CMakeLists.txt

$(PROFILE)/recorded: $(PROFILE_SOURCES) | deps-base
	@echo "Recording the optimisation profile: benchmark and perft"
	rm -rf $(PROFILE)
	cmake -S . -B $(PROFILE_BUILD) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x64 -DZARN_TESTS=OFF \
	  -DZARN_PGO=generate -DZARN_PGO_DIR=$(abspath $(PROFILE)) >/dev/null
	cmake --build $(PROFILE_BUILD) -j $(JOBS) --target zarn-searchbench zarn-perft
	$(PROFILE_BUILD)/zarn-searchbench >/dev/null
	$(PROFILE_BUILD)/zarn-perft --epd tests/data/perft.epd --max-nodes 300000 >/dev/null
	touch $@

x64: deps-base $(PROFILE)/recorded
	cmake -S . -B $(X64) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x64 -DZARN_LTO=ON \
	  -DZARN_PGO=use -DZARN_PGO_DIR=$(abspath $(PROFILE)) >/dev/null
	cmake --build $(X64) -j $(JOBS)

run: x64 book
	@$(X64)/zarn-3.1-x64

# Built when missing or older than its games.
book: x64
	@if [ ! -f $(BOOK) ] || [ $(BOOK_PGN) -nt $(BOOK) ]; then \
	  echo "Building $(BOOK) from $(BOOK_PGN)"; \
	  $(X64)/zarn-3.1-x64 /CB $(BOOK_PGN) | tr '\r' '\n' | tail -n 2; \
	  [ -f $(BOOK) ] && [ ! $(BOOK_PGN) -nt $(BOOK) ]; \
	fi

# Each installs only what is missing, and says what it installs.
deps-base:
	@tools/ensure-deps.sh base

deps: deps-base
	@tools/ensure-deps.sh x86

x86: deps
	cmake -S . -B $(X86) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x86 -DZARN_TESTS=OFF \
	  -DCMAKE_CXX_FLAGS=-m32 -DCMAKE_EXE_LINKER_FLAGS=-m32 >/dev/null
	cmake --build $(X86) -j $(JOBS) --target zarn-3.1-x86 zarn-3.0-x86

# The debug build: invariant checks on, under the address and
# undefined-behaviour sanitizers.
asan: deps-base
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DZARN_ARCH=x64 -DZARN_ASSERTS=ON \
	  -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-maybe-uninitialized" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=address,undefined" >/dev/null
	cmake --build $(ASAN) -j $(JOBS) --target unit_tests

# The threaded tests under the thread sanitizer: any data race fails them.
TSAN_TESTS := 'Parallel*:Threads/*:GeneratorThreads.*'
tsan: deps-base
	cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DZARN_ARCH=x64 \
	  -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=thread -fno-omit-frame-pointer" \
	  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
	cmake --build $(TSAN) -j $(JOBS) --target unit_tests
	TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN)/unit_tests --gtest_brief=1 --gtest_filter=$(TSAN_TESTS)

# libFuzzer targets (tests/fuzz), built with clang under the address and
# undefined-behaviour sanitizers and the invariant checks.
fuzz-build: deps-base
	@tools/ensure-deps.sh fuzz
	cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DZARN_FUZZ=ON \
	  -DZARN_ASSERTS=ON -DZARN_TESTS=OFF >/dev/null
	cmake --build $(FUZZ) -j $(JOBS) --target $(patsubst tests/fuzz/%_fuzz.cpp,fuzz-%,$(wildcard tests/fuzz/*_fuzz.cpp))

fuzz: fuzz-build
	tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

fuzz-short: fuzz-build
	tests/fuzz/run.sh $(FUZZ) $(FUZZ_TEST_SECONDS)

smoke: x64 x86
	@tests/e2e/smoke.sh $(X64)/zarn-3.0-x64 $(X86)/zarn-3.1-x86 $(X86)/zarn-3.0-x86

test: x64 x86 asan book
	cd $(X64) && ctest --output-on-failure
	$(MAKE) --no-print-directory smoke
	cd $(ASAN) && ./unit_tests --gtest_brief=1
	$(MAKE) --no-print-directory tsan
	$(MAKE) --no-print-directory fuzz-short

# Every perft count of the data file, the deep ones included (minutes).
long-perft: x64
	$(X64)/zarn-perft --epd tests/data/perft.epd

# Long matches of short games against itself and Debian's engines, and a
# few inside xboard on a virtual display (both outside `make test`; they
# install what they lack). GAMES in all, MATCHES at a time, THREADS per
# engine; SOAK_ARGS and XBOARD_ARGS pass more to each script (-h lists).
GAMES ?= 1000
MATCHES ?= 2
THREADS ?= 1
XBOARD_GAMES ?= 4
soak: x64
	tests/soak/soak.sh -n $(GAMES) -j $(MATCHES) -t $(THREADS) $(SOAK_ARGS)

soak-xboard: x64
	tests/soak/xboard.sh -n $(XBOARD_GAMES) -T $(THREADS) $(XBOARD_ARGS)

# Every distance-to-mate table of up to TB_PIECES men (3 or 4; kings
# included) into tablebases/ (git-ignored): a few minutes for all 35 tables
# of four men. Five-man tables on demand: see the README.
TB_PIECES ?= 4
tablebases: x64
	$(X64)/zarn-tbgen --out tablebases --pieces $(TB_PIECES)

clean:
	rm -rf build
