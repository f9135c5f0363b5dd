// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

// One prepared SQLite statement with its values bound by position, never
// spliced into the SQL text. Finalised when it goes out of scope.

namespace pegulon::sqlite {

class Statement {
public:
  Statement(sqlite3* db, std::string_view sql);
  ~Statement();
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  bool Prepared() const { return statement_ != nullptr; }
  int PrepareCode() const { return prepareCode_; }

  // Positions count from 1, as in SQL.
  void Bind(int position, std::int64_t value);
  void Bind(int position, double value);
  void Bind(int position, std::string_view text);
  void Bind(int position, std::optional<double> value);
  void Bind(int position, std::optional<std::int64_t> value); // NULL for nothing

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step();
  // Ready to run again with new values.
  void Reset();

  std::int64_t Integer(int column) const;
  double Real(int column) const;
  std::optional<double> OptionalReal(int column) const;
  std::string Text(int column) const;

private:
  sqlite3_stmt* statement_ = nullptr;
  int prepareCode_ = 0;
};

// Runs SQL without results (several statements allowed); the SQLite result code.
int Execute(sqlite3* db, const char* sql);

} // namespace pegulon::sqlite
