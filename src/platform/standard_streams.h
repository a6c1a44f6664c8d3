#pragma once

namespace torlu::platform {

// For the object's lifetime, standard output and error carry the program's UTF-8 text as it is.
// Without it the Windows C run time writes every "\n" as "\r\n", which a reader of JSON lines
// does not expect, and a Windows console shows UTF-8 bytes in its own code page ("café" as
// "caf├⌐"). So on Windows both streams are switched to bytes, and while either is a console,
// the console's output code page is UTF-8; the destructor gives the console its code page back,
// since the console outlives the program (a pipe or a file gets the bytes unchanged). Nothing to
// do elsewhere. One per program, made in `main` before anything is written.
class Utf8StandardStreams {
  public:
    Utf8StandardStreams();
    ~Utf8StandardStreams();
    Utf8StandardStreams(const Utf8StandardStreams&) = delete;
    Utf8StandardStreams& operator=(const Utf8StandardStreams&) = delete;

  private:
    // The console's output code page before; 0 when it was left alone.
    unsigned previous_console_code_page_ = 0;
};

}  // namespace torlu::platform
