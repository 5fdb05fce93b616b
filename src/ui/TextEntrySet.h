#pragma once
// The text-entry windows.
//
// PLACEHOLDER(U21) until its subsystem is built: it has only what the program's
// start-up, frame loop and teardown call of it so far, and reports its
// creation and deletion to the lifecycle trace.

class CTextEntrySet {
public:
    CTextEntrySet();
    virtual ~CTextEntrySet();
    CTextEntrySet(const CTextEntrySet&) = delete;
    CTextEntrySet& operator=(const CTextEntrySet&) = delete;

    int EntryCount() const;
    // The entry window that is current, −1 for none (the placeholder has none).
    int CurrentIndex() const;
};
