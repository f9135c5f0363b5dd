// SPDX-License-Identifier: GPL-3.0-or-later
#include "tankbuch/sqlite_statement.h"

#include <sqlite3.h>

namespace pegulon::sqlite {

// Compiles one SQL statement, binds its values, steps through it and reads columns from the row
// that Step last reached. A failed prepare leaves statement_ null and its code in prepareCode_;
// Step returns that code, so a caller can learn of the failure there. To run a statement again,
// call Reset before binding the new values.
Statement::Statement(sqlite3* db, std::string_view sql)
{
  prepareCode_ = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr);
  if (prepareCode_ != SQLITE_OK) {
    sqlite3_finalize(statement_);
    statement_ = nullptr;
  }
}

// Finalizing a null statement does nothing, so a failed prepare needs no special case.
Statement::~Statement() { sqlite3_finalize(statement_); }

void Statement::Bind(int position, std::int64_t value) { sqlite3_bind_int64(statement_, position, value); }

void Statement::Bind(int position, double value) { sqlite3_bind_double(statement_, position, value); }

void Statement::Bind(int position, std::string_view text)
{
  // SQLITE_TRANSIENT makes SQLite copy the text, so a temporary may be bound. The length is passed
  // because a string_view need not end in a zero byte.
  sqlite3_bind_text(statement_, position, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

void Statement::Bind(int position, std::optional<double> value)
{
  if (value)
    sqlite3_bind_double(statement_, position, *value);
  else
    sqlite3_bind_null(statement_, position);
}

int Statement::Step()
{
  if (statement_ == nullptr)
    return prepareCode_;
  return sqlite3_step(statement_);
}

void Statement::Reset()
{
  if (statement_ == nullptr)
    return;
  sqlite3_reset(statement_);
  // sqlite3_reset alone keeps the old values; once cleared, a position not bound again is NULL.
  sqlite3_clear_bindings(statement_);
}

// NULL reads as 0, which the Tankbuch takes as no chart when it reads a chart_id.
std::int64_t Statement::Integer(int column) const { return sqlite3_column_int64(statement_, column); }

double Statement::Real(int column) const { return sqlite3_column_double(statement_, column); }

void Statement::Bind(int position, std::optional<std::int64_t> value)
{
  if (value)
    sqlite3_bind_int64(statement_, position, *value);
  else
    sqlite3_bind_null(statement_, position);
}

std::optional<double> Statement::OptionalReal(int column) const
{
  // sqlite3_column_double turns NULL into 0.0, so only the type tells a missing price from a price
  // of 0.
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL)
    return std::nullopt;
  return sqlite3_column_double(statement_, column);
}

std::string Statement::Text(int column) const
{
  const unsigned char* text = sqlite3_column_text(statement_, column);
  if (text == nullptr)
    return {};
  return std::string(reinterpret_cast<const char*>(text),
                     static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
}

int Execute(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

} // namespace pegulon::sqlite
