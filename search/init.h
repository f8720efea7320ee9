// SPDX-License-Identifier: GPL-3.0-or-later
// One-time set-up of the tables below the shell that are not fixed data:
// the evaluation's pawn and material tables and the transposition table.
// The engine, the tools and the tests share it.
#pragma once

#include "common/settings.h"
#include "eval/material.h"

// The evaluation's material parameters from the settings s.
MaterialParameters materialParametersOf(const EngineSettings& s);
// Hands the evaluation the material options of s (setMaterialParameters) and
// has every search record evaluate afresh. Between searches only.
void useMaterialSettings(const EngineSettings& s);

// Allocates the tables for the settings s: the transposition table for
// s.ttMask, the material table from s's material options.
// False when memory is short (the engine then reports it and stops).
bool initEngineTables(const EngineSettings& s);
// useMaterialSettings(s), then the material table built again from them.
// Between searches only; false when memory is short.
bool rebuildMaterialTableFrom(const EngineSettings& s);
// Releases the tables initEngineTables allocated; the pointers become null.
void freeEngineTables();
