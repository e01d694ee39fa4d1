#pragma once

// The binary contract between the host and the library: export names, argument positions and
// the calling convention. Plain C on purpose: the host includes this header too.

#if defined(_WIN32)
#define SUMARIO_EXPORT __declspec(dllexport)
#else
#define SUMARIO_EXPORT __attribute__((visibility("default")))
#endif

// The host calls with its own language's default convention. On 32-bit x86 that is the
// register convention (first three ordinal arguments in EAX, EDX, ECX); elsewhere the platform's
// C convention already is the host's.
#if defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
#define SUMARIO_CALL __attribute__((regparm(3)))
// The host keeps its stack aligned to 4 bytes, while code built for the platform, Qt's SSE code
// among it, takes 16 for granted and faults on a misaligned one: every way in from the host
// (the exports, the load and unload handlers) realigns it first.
#define SUMARIO_ENTRY __attribute__((force_align_arg_pointer))
#elif defined(__i386__) || defined(_M_IX86)
// Falling back to the C convention here would build a library that reads the host's connection
// handle from the stack while the host passes it in EDX.
// clang-format off
#error "32-bit x86: the exports need the host's register convention (EAX, EDX, ECX). Build with GCC or Clang (regparm(3)), or put a thunk in front of the exports that takes the arguments from EAX, EDX and ECX."
// clang-format on
#else
#define SUMARIO_CALL
#endif
#ifndef SUMARIO_ENTRY
#define SUMARIO_ENTRY
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Argument 1 and 3 are ignored; argument 2 is the host's open database handle (an sqlite3* for
// the embedded host database, an SQLHDBC for ODBC).
typedef void(SUMARIO_CALL *DBSyncProc)(void *, void *handle, void *);
// Argument 1 is ignored; modal is a one-byte Boolean (non-zero: modal).
typedef void(SUMARIO_CALL *ExFRSumarioInventarioFisicoProc)(void *, unsigned char modal);
typedef void(SUMARIO_CALL *LibExitProc)(void);

#ifdef __cplusplus
}
#endif
