/* Public interface of the weighing station module (libpesagemabate.so) for host programs.
 *
 * Order of use, fixed:
 *   1. dlopen the library (a QApplication must already exist in the host).
 *   2. In a transaction of the host's own libpq session, INSERT the connection parameters as rows of
 *      orvex.orvex_session (name '*BDE*<parameter>', c_value, n_value = order), call DBSync with the
 *      session's PGconn*, then COMMIT: DBSync reads and deletes the rows inside that transaction, so
 *      no other session ever sees them (they may hold a password).
 *   3. Ex_F_PesagemAbateNovo once per opening of the station.
 *   4. LibExit before dlclose, and dlclose (if at all) only after the host's QApplication is
 *      destroyed: Qt keeps pointers into the module and the Qt libraries it loaded (Multimedia,
 *      for the sounds) until then, and unloading them earlier crashes the host at exit.
 *
 * Failures that the module does not handle itself (reading the session rows, creating the station,
 * reading the server time) are thrown through the export as C++ exceptions derived from
 * std::exception: a C++ host must call the exports inside try/catch.
 * The PGconn* handed to DBSync is borrowed. It must stay open from DBSync until the host calls
 * DBSync with another handle or calls LibExit; in between, every export and every event of an open
 * station may use it. The module never closes it, and from the moment the host replaces it (the
 * next DBSync) or releases the module (LibExit) the module never touches it again, so the host may
 * PQfinish its old session before handing over a new one or before unloading. Statements the
 * module prepared in a session (named pa_<n>_<load>, unique across loads of the module in one
 * process) stay in it until that session ends.
 */
#ifndef PESAGEMABATE_H
#define PESAGEMABATE_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The same mark as pesagemabate/Export.h's, so that both headers may be included. */
#ifndef PESAGEMABATE_EXPORT
#define PESAGEMABATE_EXPORT __attribute__((visibility("default")))
#endif

/* (1) ignored; (2) the host's open PGconn*; (3) ignored. */
PESAGEMABATE_EXPORT void DBSync(int32_t ignored1, void* pgconn, int32_t ignored3);
/* (1) ignored; (2) modal: non-zero low byte = modal (waits until the station closes). */
PESAGEMABATE_EXPORT void Ex_F_PesagemAbateNovo(int32_t ignored1, int32_t modal);
/* Frees the module-wide objects. Safe to call twice. */
PESAGEMABATE_EXPORT void LibExit(void);

typedef void (*PesagemAbate_DBSync)(int32_t, void*, int32_t);
typedef void (*PesagemAbate_Ex_F_PesagemAbateNovo)(int32_t, int32_t);
typedef void (*PesagemAbate_LibExit)(void);

#ifdef __cplusplus
}
#endif

#endif
