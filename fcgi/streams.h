// The standard descriptors of a program's run.
//
// A program reads its body on descriptor 0 and writes its response and
// messages on 1 and 2, through the C library's streams (say, charout,
// lineout) and in the commands it runs. For a run, 0 reads the request's
// body and 1 and 2 write into files in memory, which are sent to the
// request's streams once the program has ended. Between runs 0 reads
// nothing and 1 and 2 are the worker's own.
//
// The files are the worker's for all its runs, each run writing from
// their start again: a new file for each run would cost more than the
// run's own descriptor work (a tmpfs file made, filled page by page and
// freed). A command that a program leaves running in the background with
// its output on them writes into later runs' files; under CGI such a
// command keeps the response from ending, so programs do not do that.
#pragma once

#include <fcgiapp.h>

#include <sys/types.h>

class RunStreams {
public:
    // Makes the files, keeps the worker's 1 and 2; descriptor 0 reads
    // nothing from now on.
    bool Prepare();
    // The worker's own standard error, kept.
    int WorkerErrors() const { return savedErrors_; }
    // The request's body on 0 (nothing when it has none), the files from
    // their start on 1 and 2. False when the body cannot be stored.
    bool Open(FCGX_Stream* body);
    // Flushes the program's streams and puts the worker's descriptors back.
    void Close();
    // What the program wrote on standard output, in bytes.
    off_t OutputSize() const { return outputSize_; }
    // Copies what it wrote on 1 (2) to the request's stream; false when
    // the stream failed.
    bool SendOutput(FCGX_Stream* out) const { return Send(output_, outputSize_, out); }
    bool SendErrors(FCGX_Stream* err) const { return Send(errors_, errorsSize_, err); }
    // After a run that wrote much, gives the memory back.
    void Shrink();

private:
    static bool Send(int from, off_t size, FCGX_Stream* to);
    bool StoreBody(FCGX_Stream* body, int first);

    int savedOutput_ = -1, savedErrors_ = -1, nothing_ = -1;
    int body_ = -1, output_ = -1, errors_ = -1;
    off_t bodySize_ = 0, outputSize_ = 0, errorsSize_ = 0;
};
