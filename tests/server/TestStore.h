// TestStore.h: the storage engine the backend tests run on.
//
// ctest runs every backend test twice: once on SQLite, once with QM_TEST_STORE=postgres ("pg." names)
// on the throwaway PostgreSQL cluster of the run (TestPostgres), each test in a fresh schema of its own.
// Suites reach the engine only through these helpers, so every suite runs on both without knowing which.
#pragma once

#include <memory>
#include <string>

#include "ServerConfig.h"
#include "store/Store.h"

namespace Quillmoth::Test {

// True in the PostgreSQL pass.
bool TestingPostgres();
// Points `config` at the engine under test (for PostgreSQL: a fresh schema, the key file named
// explicitly as several instances need it, a small pool). False with `error` when the engine is missing.
bool UseTestStore(ServerConfig& config, std::string& error);
// A fresh, unopened store of the engine under test; `dir` holds SQLite's file.
std::unique_ptr<Store> MakeTestStore(const std::string& dir, std::string& error);

}  // namespace Quillmoth::Test
