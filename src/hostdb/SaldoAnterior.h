#pragma once

struct sqlite3;

namespace hostdb {

// The SQLite name of the host's table function quela_pcp.pkg_inventario.PPL_SALDO_ANTERIOR.
inline constexpr char kSaldoAnteriorModule[] = "QUELA_PCP__PKG_INVENTARIO__PPL_SALDO_ANTERIOR";

// Registers PPL_SALDO_ANTERIOR(id_inventario, tipo) as an eponymous table-valued module: the
// previous balance rows of one inventory from QUELA_PCP__SALDO_ANTERIOR. The second argument is
// accepted and ignored; the host passes 0.
void installSaldoAnterior(sqlite3 *db);
// Drops the module; its eponymous table is disconnected at once.
bool uninstallSaldoAnterior(sqlite3 *db);

} // namespace hostdb
