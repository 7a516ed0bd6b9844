#pragma once
// Tables as the column model reaches them: every table object binds the column set it owns and
// gets an identity that stays the same for its lifetime and is never given to another table.
// Links and dependency records name tables; table notices to the main window carry the identity,
// so that a notice that arrives after its table was freed names no table at all.
#include <cstdint>

#include "platform/win/Handles.h"
#include "platform/rtl/Object.h"

class TColumnCollection;

// Binds Table to the column set it owns (nil: none for now); the first binding gives the table
// its identity. Answers the identity.
uint32_t BindTableColumns(TObject* Table, TColumnCollection* Columns);
// The table is being freed: its identity names nothing from now on.
void ForgetTable(TObject* Table);
// A column set being freed is no longer reachable through the table that held it.
void ForgetTableColumns(TColumnCollection* Columns);

// Nil for nil, for an unknown table and for a table without a column set.
TColumnCollection* ColumnsOfTable(const TObject* Table);
// 0 for nil and for an unknown table; identities count from 1 in the order of first binding.
uint32_t TableIdentity(const TObject* Table);
// Nil when no live table has the identity.
TObject* TableOfIdentity(uint32_t Identity);

// The lParam of a table notice (WM_TABLE_DATA_CHANGED and the other per-table messages): it
// names the table by identity.
class TTableNotice : public TObject {
public:
  explicit TTableNotice(uint32_t AIdentity) : Identity(AIdentity) {}
  uint32_t Identity;
};

// Sent notices are handled at once; posted ones wait in the queue, where their table may go.
void SendTableNotice(platform::UINT Msg, TObject* Table);
void PostTableNotice(platform::UINT Msg, TObject* Table);
// The table a notice names; nil when it is gone (or the lParam is 0).
TObject* NoticeTable(platform::LPARAM lParam);
