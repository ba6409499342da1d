#pragma once
// CopyFileExW: a file copy that reports its progress to a routine, which may cancel it, and
// that can be cancelled through a flag from another thread.
//
// Unlike the Windows call, the data goes to a temporary file beside the destination that is
// renamed over it only when the whole copy succeeded: a failed or cancelled copy never
// leaves a partial file under the destination's name, and never spoils a file already there.

#include <atomic>
#include <cstdint>
#include <string>

namespace platform {

// What a progress routine answers.
enum CopyProgressResult : unsigned int {
    ProgressContinue = 0,
    ProgressCancel = 1, // stop and delete the partial copy
    ProgressStop = 2,   // stop; the Windows call could resume later, here it is the same as cancel
    ProgressQuiet = 3,  // go on without further calls
};

// Why the routine is called: once before the first byte (stream switch), then after each chunk.
enum CopyCallbackReason : unsigned int { CallbackChunkFinished = 0, CallbackStreamSwitch = 1 };

enum CopyFlags : unsigned int { CopyFailIfExists = 1 };

// The Windows error codes the copy reports.
enum CopyError : int {
    CopyErrorNone = 0,
    CopyErrorFileNotFound = 2,
    CopyErrorPathNotFound = 3,
    CopyErrorAccessDenied = 5,
    CopyErrorWriteFault = 29,
    CopyErrorReadFault = 30,
    CopyErrorFileExists = 80,
    CopyErrorInvalidParameter = 87,
    CopyErrorDiskFull = 112,
    CopyErrorRequestAborted = 1235,
};

// totalSize and transferred count the whole file; the stream figures are the same for the
// one data stream a Linux file has (stream number 1).
using CopyProgressRoutine = unsigned int (*)(std::uint64_t totalSize, std::uint64_t transferred,
                                             std::uint64_t streamSize, std::uint64_t streamTransferred,
                                             unsigned int streamNumber, unsigned int reason, void* data);

// Copies from to to. progress may be null; cancel may be null (else a set flag stops the
// copy between chunks). flags: CopyFlags. True on success; else false with the Windows error
// code in error (when given).
bool copyFileEx(const std::wstring& from, const std::wstring& to, CopyProgressRoutine progress, void* data,
                const std::atomic<bool>* cancel, unsigned int flags, int* error = nullptr);

} // namespace platform
