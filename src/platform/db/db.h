// Database access for the board: one ODBC connection, statements with bound
// parameters, and result sets held as in-memory snapshots.
#pragma once

#include "platform/db/connection.h"
#include "platform/db/errors.h"
#include "platform/db/quoting.h"
#include "platform/db/recordset.h"
