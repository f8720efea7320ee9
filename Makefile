# SPDX-License-Identifier: GPL-3.0-or-later
# Two entry points: `make run` builds the engine alone and starts it,
# `make test` builds all four programs and runs every test, a short fuzzing
# run included; `make fuzz FUZZ_SECONDS=3600` fuzzes each target that long.
# `make install` (PREFIX, DESTDIR) and `make deb` install or package the
# release programs, the default book and the manual pages.
JOBS ?= $(shell nproc)
# Each build step prints one line and sends its output to a log under build/.
STEP := tools/step.sh
RUN := build/run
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

.PHONY: all run run-engine test test-stages x64 x86 asan tsan tsan-build fuzz-build fuzz fuzz-short deps deps-base smoke clean long-perft \
        soak soak-xboard book tablebases install install-programs install-book uninstall deb \
        test-ctest test-smoke test-asan test-tsan test-fuzz test-install

all: x64

# The 64-bit programs, which `make install` and `make deb` install, are
# built with Debian's hardening flags (dpkg-buildflags with every hardening
# feature: fortified functions, stack protector, read-only relocations bound
# at start), the profile's recording build with the same ones so that the
# profile fits the code. Debug information (-g, stripped from the package
# anyway) and the rewritten source paths, which are no hardening, are left
# out. Empty where dpkg-dev is missing.
HARDENING = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
HARDENED_CXXFLAGS := $(filter-out -g -ffile-prefix-map=%,\
  $(shell $(HARDENING) CPPFLAGS 2>/dev/null) $(shell $(HARDENING) CXXFLAGS 2>/dev/null))
HARDENED_LDFLAGS := $(shell $(HARDENING) LDFLAGS 2>/dev/null)
HARDENED := -DCMAKE_CXX_FLAGS='$(HARDENED_CXXFLAGS)' -DCMAKE_EXE_LINKER_FLAGS='$(HARDENED_LDFLAGS)'

# The 64-bit programs are optimised with a profile of the engine's own
# benchmark and of perft over the test positions (PROFILE), recorded by
# programs built for that in PROFILE_BUILD, and linked with link-time
# optimisation. The profile is recorded again when a source changes.
PROFILE := build/profile
PROFILE_BUILD := build/profile-gen
PROFILE_SOURCES := $(shell find board book common eval platform search shell tablebase tools \
                     -name '*.cpp' -o -name '*.h') CMakeLists.txt

# The compiler flags the profile was recorded with, rewritten only when they
# change, so that other flags record it again.
PROFILE_FLAGS := build/profile-flags
$(shell mkdir -p build && (echo "$(HARDENED)" | cmp -s - $(PROFILE_FLAGS) || echo "$(HARDENED)" >$(PROFILE_FLAGS)))

$(PROFILE)/recorded: $(PROFILE_SOURCES) $(PROFILE_FLAGS) | deps-base
	@rm -rf $(PROFILE)
	@$(STEP) build/profile.log "Recording the optimisation profile: benchmark and perft" \
	  "cmake -S . -B $(PROFILE_BUILD) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x64 -DZARN_TESTS=OFF $(HARDENED) \
	     -DZARN_PGO=generate -DZARN_PGO_DIR=$(abspath $(PROFILE)) \
	   && cmake --build $(PROFILE_BUILD) -j $(JOBS) --target zarn-searchbench zarn-perft \
	   && $(PROFILE_BUILD)/zarn-searchbench \
	   && $(PROFILE_BUILD)/zarn-perft --epd tests/data/perft.epd --max-nodes 300000"
	@touch $@

x64: deps-base $(PROFILE)/recorded
	@$(STEP) build/x64.log "Building the 64-bit programs and tests with the profile" \
	  "cmake -S . -B $(X64) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x64 -DZARN_LTO=ON $(HARDENED) \
	     -DZARN_PGO=use -DZARN_PGO_DIR=$(abspath $(PROFILE)) && cmake --build $(X64) -j $(JOBS)"

# `make run` builds the engine (and the annotator beside it, a few files
# more) without tests, profile or link-time optimisation (a tenth of the processor time of `make x64`; the engine
# plays the same moves, somewhat slower), in a folder of its own so that
# neither build undoes the other's settings.
run-engine: deps-base
	@$(STEP) build/run.log "Building the engine and zarn-annotate" \
	  "cmake -S . -B $(RUN) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x64 -DZARN_TESTS=OFF \
	   && cmake --build $(RUN) -j $(JOBS) --target zarn-3.1-x64 zarn-annotate"

run: run-engine
	@$(call build-book,$(RUN)/zarn-3.1-x64)
	@$(RUN)/zarn-3.1-x64

# The book is built when missing or older than its games, by the engine
# given ($(1)); both builds make the same book.
define build-book
if [ ! -f $(BOOK) ] || [ $(BOOK_PGN) -nt $(BOOK) ]; then \
  $(STEP) build/book.log "Building the opening book $(BOOK) from $(BOOK_PGN)" \
    "$(1) /CB $(BOOK_PGN)" && [ -f $(BOOK) ] && [ ! $(BOOK_PGN) -nt $(BOOK) ]; \
fi
endef

book: x64
	@$(call build-book,$(X64)/zarn-3.1-x64)

# Each installs only what is missing, and says what it installs.
deps-base:
	@tools/ensure-deps.sh base

deps: deps-base
	@tools/ensure-deps.sh x86

# The 32-bit programs use the 64-bit build's profile: the same code takes the
# same branches, and recording a profile of their own would mean running the
# benchmark under an emulator here. Functions whose code differs between the
# two (a few that the 64-bit build compiles otherwise) are optimised as without
# a profile. They are built with the same hardening flags as the profile's
# recording build: a profile of code compiled otherwise does not fit it.
x86: deps $(PROFILE)/recorded
	@$(STEP) build/x86.log "Building the 32-bit programs with the profile" \
	  "cmake -S . -B $(X86) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x86 -DZARN_TESTS=OFF \
	     -DCMAKE_CXX_FLAGS='-m32 $(HARDENED_CXXFLAGS)' -DCMAKE_EXE_LINKER_FLAGS='-m32 $(HARDENED_LDFLAGS)' \
	     -DZARN_LTO=ON \
	     -DZARN_PGO=use -DZARN_PGO_DIR=$(abspath $(PROFILE)) \
	   && cmake --build $(X86) -j $(JOBS) --target zarn-3.1-x86 zarn-3.0-x86"

# The debug build: invariant checks on, under the address and
# undefined-behaviour sanitizers.
asan: deps-base
	@$(STEP) build/asan.log "Building the unit tests under AddressSanitizer and UBSan" \
	  "cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DZARN_ARCH=x64 -DZARN_ASSERTS=ON \
	     -DCMAKE_CXX_FLAGS='-O1 -g -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -Wno-maybe-uninitialized' \
	     -DCMAKE_EXE_LINKER_FLAGS='-fsanitize=address,undefined' \
	   && cmake --build $(ASAN) -j $(JOBS) --target unit_tests"

# The threaded tests under the thread sanitizer: any data race fails them.
TSAN_TESTS := 'Parallel*:Threads/*:GeneratorThreads.*'
tsan-build: deps-base
	@$(STEP) build/tsan.log "Building the threaded tests under ThreadSanitizer" \
	  "cmake -S . -B $(TSAN) -DCMAKE_BUILD_TYPE=Debug -DZARN_ARCH=x64 \
	     -DCMAKE_CXX_FLAGS='-O1 -g -fsanitize=thread -fno-omit-frame-pointer' \
	     -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
	   && cmake --build $(TSAN) -j $(JOBS) --target thread_tests"

tsan: tsan-build
	@TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" $(TSAN)/thread_tests --gtest_brief=1 --gtest_filter=$(TSAN_TESTS)

# libFuzzer targets (tests/fuzz), built with clang under the address and
# undefined-behaviour sanitizers and the invariant checks.
fuzz-build: deps-base
	@tools/ensure-deps.sh fuzz
	@$(STEP) build/fuzz.log "Building the fuzz targets" \
	  "cmake -S . -B $(FUZZ) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_COMPILER=clang++ -DZARN_FUZZ=ON \
	     -DZARN_ASSERTS=ON -DZARN_TESTS=OFF \
	   && cmake --build $(FUZZ) -j $(JOBS) --target $(patsubst tests/fuzz/%_fuzz.cpp,fuzz-%,$(wildcard tests/fuzz/*_fuzz.cpp))"

fuzz: fuzz-build
	@tests/fuzz/run.sh $(FUZZ) $(FUZZ_SECONDS)

fuzz-short: fuzz-build
	@tests/fuzz/run.sh $(FUZZ) $(FUZZ_TEST_SECONDS)

SMOKE_PROGRAMS := $(X64)/zarn-3.0-x64 $(X86)/zarn-3.1-x86 $(X86)/zarn-3.0-x86
smoke: x64 x86
	@$(MAKE) --no-print-directory test-smoke

# `make test` builds first, then runs every stage even when one fails, each
# ending on its own verdict line, and ends on the count of stages passed and
# failed; it fails when any stage failed. `make test-stages TEST_STAGES=...`
# runs stages again without building.
TEST_STAGES := ctest smoke asan tsan fuzz install
test: x64 x86 asan book
	@$(MAKE) --no-print-directory test-stages

test-stages:
	@passed=0; failed=0; \
	for stage in $(TEST_STAGES); do \
	  echo "== $$stage"; \
	  if $(MAKE) --no-print-directory test-$$stage; then \
	    passed=$$((passed + 1)); \
	  else \
	    failed=$$((failed + 1)); echo "FAILED: stage $$stage"; \
	  fi; \
	done; \
	echo "stages: $$passed passed, $$failed failed"; \
	[ $$failed -eq 0 ]

# Unit, perft, end-to-end tests and real games on the release build, as
# many at once as there are processors (each is one process at a time).
test-ctest:
	@cd $(X64) && ctest --output-on-failure -j $(JOBS)

test-smoke:
	@tests/e2e/smoke.sh $(SMOKE_PROGRAMS)

# Engine output of a unit test is shown only when that test fails. The
# tests are shared among as many processes as there are processors, each in
# a working folder of its own.
test-asan:
	@tests/run-shards.sh $(JOBS) $(ASAN)/unit_tests --gtest_brief=1

test-tsan:
	@$(MAKE) --no-print-directory tsan

test-fuzz:
	@$(MAKE) --no-print-directory fuzz-short

test-install:
	@tests/install/install.sh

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
# of four men. Five-man tables on demand: see doc/tablebases.md.
TB_PIECES ?= 4
tablebases: x64
	$(X64)/zarn-tbgen --out tablebases --pieces $(TB_PIECES)

# Installed as Debian installs its chess engines: the programs in
# PREFIX/games (the 64-bit edition 3.1 as `zarn`, the others under their own
# names), the default book in PREFIX/share/games/zarn, a manual page for every
# program in section 6 (a program without a page in doc/man shares the
# engine's), and the file through which xboard lists the engine.
# DESTDIR stages the whole tree elsewhere (packages, tests).
PREFIX ?= /usr/local
GAMES_DIR = $(DESTDIR)$(PREFIX)/games
DATA_DIR = $(DESTDIR)$(PREFIX)/share/games/zarn
MAN_DIR = $(DESTDIR)$(PREFIX)/share/man/man6
XBOARD_DIR = $(DESTDIR)$(PREFIX)/share/games/plugins/xboard
# The programs installed, from the build folders: the 32-bit ones only when
# `make x86` built them, zarn-annotate when the build has it. Looked up when
# the recipe runs, after the build.
INSTALL_PROGRAMS = $(X64)/zarn-3.1-x64 $(X64)/zarn-3.0-x64 $(X64)/zarn-tbgen $(X64)/zarn-book \
  $(shell ls -d $(X64)/zarn-annotate $(X86)/zarn-3.1-x86 $(X86)/zarn-3.0-x86 2>/dev/null)
# Every name an install may leave, for uninstall.
INSTALLABLE_NAMES := zarn zarn-3.0 zarn-3.0-x64 zarn-3.1-x86 zarn-3.0-x86 zarn-tbgen zarn-book zarn-annotate

# The programs' names as installed: zarn-3.1-x64 is `zarn`, the earlier
# edition zarn-3.0-x64 is `zarn-3.0`.
installed-name = $(patsubst zarn-3.0-x64,zarn-3.0,$(patsubst zarn-3.1-x64,zarn,$(notdir $(1))))

# Before anything is built, `make install` checks that it may write each
# folder it installs into (or the first existing parent of one it creates),
# and stops at once, saying what to do, when it may not.
INSTALL_DIRS = $(GAMES_DIR) $(DATA_DIR) $(MAN_DIR) $(XBOARD_DIR)
ifneq ($(filter install,$(MAKECMDGOALS)),)
ifneq ($(shell tools/install-folders.sh check $(INSTALL_DIRS) >&2 || echo refused),)
$(error nothing built or installed)
endif
endif

# The folders an install created, recorded so that uninstall removes those
# (when empty) and never one that was there before.
INSTALL_RECORD = build/installed-folders/$(subst /,_,$(abspath $(DESTDIR)$(PREFIX)))

# Only what is installed: the programs of the 64-bit release build (profile
# and link-time optimisation as `make x64`, in the same folder) without the
# tests, then the book from them.
install-programs: deps-base $(PROFILE)/recorded
	@$(STEP) build/x64.log "Building the 64-bit programs with the profile" \
	  "cmake -S . -B $(X64) -DCMAKE_BUILD_TYPE=Release -DZARN_ARCH=x64 -DZARN_LTO=ON $(HARDENED) \
	     -DZARN_PGO=use -DZARN_PGO_DIR=$(abspath $(PROFILE)) \
	   && cmake --build $(X64) -j $(JOBS) --target zarn-3.1-x64 zarn-3.0-x64 zarn-tbgen zarn-book zarn-annotate"

install-book: install-programs
	@$(call build-book,$(X64)/zarn-3.1-x64)

install: install-programs install-book
	@echo "Installing into $(DESTDIR)$(PREFIX)"
	@mkdir -p $(dir $(INSTALL_RECORD))
	@tools/install-folders.sh missing $(INSTALL_DIRS) >>$(INSTALL_RECORD)
	@install -d $(INSTALL_DIRS)
	@$(foreach p,$(INSTALL_PROGRAMS),install -m 755 $(p) $(GAMES_DIR)/$(call installed-name,$(p)) &&) true
	@install -m 644 $(BOOK) $(DATA_DIR)/ZarnBook.bin
	@install -m 644 doc/man/*.6 $(MAN_DIR)/
	@$(foreach p,$(INSTALL_PROGRAMS),[ -f doc/man/$(call installed-name,$(p)).6 ] \
	  || echo '.so man6/zarn.6' >$(MAN_DIR)/$(call installed-name,$(p)).6 &&) true
	@install -m 644 data/zarn.eng $(XBOARD_DIR)/zarn.eng
	@echo "Installed: the engine is $(PREFIX)/games/zarn (zarn alone where PATH holds $(PREFIX)/games)"

uninstall:
	@echo "Removing Zarn from $(DESTDIR)$(PREFIX)"
	@rm -f $(addprefix $(GAMES_DIR)/,$(INSTALLABLE_NAMES)) \
	  $(addprefix $(MAN_DIR)/,$(addsuffix .6,$(INSTALLABLE_NAMES))) \
	  $(DATA_DIR)/ZarnBook.bin $(XBOARD_DIR)/zarn.eng
	@tools/install-folders.sh remove $(INSTALL_RECORD)

# zarn_VERSION-1_amd64.deb in this folder, from an install into build/deb
# of what is built already; the 32-bit programs are left out (an amd64
# package). MAINTAINER is the package's maintainer field.
MAINTAINER ?= Zarn developers <zarn@packages.invalid>
deb: x64 book
	@tools/ensure-deps.sh deb
	@rm -rf build/deb
	@$(MAKE) --no-print-directory -o x64 -o book -o install-programs -o install-book install DESTDIR=$(abspath build/deb/debian/zarn) PREFIX=/usr \
	  X86=build/no-x86 >/dev/null
	@DEB_MAINTAINER='$(MAINTAINER)' tools/make-deb.sh build/deb $(shell cat VERSION) .

clean:
	rm -rf build
