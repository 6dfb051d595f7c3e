#pragma once
// The one change of the local pasteboard that writing the server's clipboard into it makes: that
// change is not the user's copy and is not sent back to the server.

class HVServerConnectionClipboardEcho {
public:
    // The server's clipboard is about to be written locally.
    void expect() { expected_ = true; }
    // The write failed: no change comes, and the user's next copy must not be taken for it.
    void cancel() { expected_ = false; }
    bool isExpected() const { return expected_; }
    // True once for the change that was expected.
    bool take();

private:
    bool expected_ = false;
};
