#pragma once
// Threads as registered handles (waited for with WaitForSingleObject, released with
// CloseHandle), thread-local storage, sleeping and the thread and process identities.

#include "RDP/portability/WinHandle.h"
#include "RDP/portability/WinTypes.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

inline constexpr DWORD CREATE_SUSPENDED = 0x4;
inline constexpr DWORD TLS_OUT_OF_INDEXES = 0xFFFFFFFF;

// Starts the routine on a new joinable thread (unless created suspended). The thread id output,
// when given, is set to 0: the kernel id is only known inside the thread.
HANDLE CreateThread(void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start, void* parameter,
                    DWORD creationFlags, DWORD* threadId);
// Starts a suspended thread; 0 (the previous suspend count) or 0xFFFFFFFF for an unknown handle.
DWORD ResumeThread(HANDLE thread);
BOOL TerminateThread(HANDLE thread, DWORD exitCode);
[[noreturn]] void ExitThread(DWORD exitCode);
// The kernel's id of the calling thread: unique among running threads, so critical sections can
// tell their owner by it.
DWORD GetCurrentThreadId();
DWORD GetCurrentProcessId();

DWORD TlsAlloc(); // TLS_OUT_OF_INDEXES when no key is left
void* TlsGetValue(DWORD index);
BOOL TlsSetValue(DWORD index, void* value);
BOOL TlsFree(DWORD index);

void Sleep(DWORD milliseconds);
DWORD SleepEx(DWORD milliseconds, BOOL alertable);
void USleep(DWORD microseconds);
BOOL SwitchToThread(); // yields the processor

// Not offered: null, 0xFFFFFFFF or 0.
HANDLE CreateRemoteThread(HANDLE process, void* attributes, size_t stackSize, LPTHREAD_START_ROUTINE start,
                          void* parameter, DWORD flags, DWORD* threadId);
HANDLE _GetCurrentThread();
HANDLE _GetCurrentProcess();
DWORD SuspendThread(HANDLE thread);
DWORD GetCurrentProcessorNumber();
BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inherit, DWORD flags, void* environment, LPCSTR directory, void* startup, void* information);
BOOL CreateProcessW(LPCWSTR application, LPWSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inherit, DWORD flags, void* environment, LPCWSTR directory, void* startup, void* information);
BOOL CreateProcessAsUserA(HANDLE token, LPCSTR application, LPSTR commandLine, void* processAttributes,
                          void* threadAttributes, BOOL inherit, DWORD flags, void* environment, LPCSTR directory,
                          void* startup, void* information);
BOOL CreateProcessAsUserW(HANDLE token, LPCWSTR application, LPWSTR commandLine, void* processAttributes,
                          void* threadAttributes, BOOL inherit, DWORD flags, void* environment, LPCWSTR directory,
                          void* startup, void* information);
BOOL TerminateProcess(HANDLE process, UINT exitCode);
void ExitProcess(UINT exitCode);

class YDeadline;
namespace wpl {
// The wait on a registered thread record (WaitForSingleObject): 0 once it ended, 258 on time-out,
// 0xFFFFFFFF for a thread that was never started.
DWORD waitForThread(WinHandleObject* thread, const YDeadline& deadline);
} // namespace wpl
