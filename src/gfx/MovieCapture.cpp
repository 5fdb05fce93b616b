#include "gfx/MovieCapture.h"

#include "core/LifecycleTrace.h"
#include "core/SingletonTable.h"

CMovieCapture::CMovieCapture() { TraceLifecycle("+CMovieCapture"); }
CMovieCapture::~CMovieCapture() { TraceLifecycle("-CMovieCapture"); }

int CMovieCapture::Init() { return 1; }

int CMovieCapture::PrepareFileChooser(shell::Window*) { return 1; }

void CMovieCapture::Close() {}

bool CMovieCapture::IsRecording() const { return false; }

int CMovieCapture::Continue() { return 1; }

int CMovieCapture::End() { return 1; }

int CMovieCapture::ConfirmStop() { return 0; }

bool IsRecordingMovie() {
    return !GetLoadingFlag() && SingletonTable.movieCapture && SingletonTable.movieCapture->IsRecording();
}
