#include "ui/TextEntrySet.h"

#include "core/LifecycleTrace.h"

CTextEntrySet::CTextEntrySet() { TraceLifecycle("+CTextEntrySet"); }

CTextEntrySet::~CTextEntrySet() { TraceLifecycle("-CTextEntrySet"); }

int CTextEntrySet::EntryCount() const { return 1; }

int CTextEntrySet::CurrentIndex() const { return -1; }
