#pragma once
// What the frame step asks of the advisers' family (the message box 102,
// the message window 141 and the notice window 142). The family's state
// itself stays in its class.
//
// Main thread only.
class CWindowLayer;

// The frame's steps: the waiting notice shown in window 142, the waiting
// message in window 141.
void ShowWaitingAdviserNotice(CWindowLayer* layer);
void ShowWaitingAdviserMessage(CWindowLayer* layer);
// After the dispatch: a command other than the notice window's own
// dismisses a notice not held until closed.
void DismissAdviserNoticeAfter(CWindowLayer* layer, int command);
