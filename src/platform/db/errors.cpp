#include "platform/db/errors.h"

namespace platform::db {

ErrorKind classify(long nativeCode, std::string_view sqlState)
{
    // A connection the driver already knows to be gone reports no server
    // number, only the SQLSTATE: cannot open, not open, link failure, or
    // gone in a transaction.
    if (sqlState == "08001" || sqlState == "08003" || sqlState == "08S01" || sqlState == "08007")
        return ErrorKind::ConnectionLost;
    switch (nativeCode) {
    case 1049: return ErrorKind::UnknownDatabase;
    case 1044: // an account refused a database
    case 1045:
    case 1698: return ErrorKind::AccessDenied;
    case 1146: return ErrorKind::TableMissing;
    case 1194: // crashed, should be repaired
    case 1195: // crashed, last repair failed
    case 1034: // incorrect key file
    case 145:  // marked as crashed
    case 126:  // incorrect key file (handler error)
        return ErrorKind::DamagedTable;
    case 1053: // the server is shutting down
    case 2002: // cannot connect through the socket: no server there
    case 2003: // cannot connect over TCP: no server there
    case 2006: // server has gone away
    case 2013: // lost connection during query
    case 2055: // lost connection at a given stage
    case 5013: // read error on the socket (MariaDB Connector/C)
    case 5014: // write error on the socket, e.g. "Broken pipe" after a restart
        return ErrorKind::ConnectionLost;
    default: return ErrorKind::Other;
    }
}

AppError objectClosed() { return AppError(kErrObjectClosed, "Operation is not allowed when the object is closed."); }

AppError overflow() { return AppError(kErrOverflow, "Overflow"); }

AppError::AppError(std::int32_t number, std::string description)
    : std::runtime_error(description), number_(number), description_(std::move(description))
{
}

DbError::DbError(long nativeCode, std::string sqlState, std::string description, bool said)
    : AppError(classify(nativeCode, sqlState) == ErrorKind::DamagedTable ? kErrDamagedTable : kErrUnspecified,
               std::move(description)),
      native_(nativeCode), sqlState_(std::move(sqlState)), said_(said)
{
}

bool alreadySaid(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db && db->said();
}

bool serverUnreachable(const std::exception& e)
{
    const auto* db = dynamic_cast<const DbError*>(&e);
    return db && (db->nativeCode() == 2002 || db->nativeCode() == 2003 || db->sqlState() == "08001");
}

} // namespace platform::db
