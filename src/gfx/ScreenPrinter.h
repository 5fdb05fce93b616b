#pragma once
// Printing of the screen. PLACEHOLDER(N5) until screen capture lands: it makes
// no printer objects.
namespace shell {
class Window;
}

class CScreenPrinter {
public:
    CScreenPrinter();
    virtual ~CScreenPrinter();
    CScreenPrinter(const CScreenPrinter&) = delete;
    CScreenPrinter& operator=(const CScreenPrinter&) = delete;

    // Reads the capture settings and makes the printer objects. 1 on success.
    int Init(shell::Window* mainWindow);
    void Release();

    shell::Window* window = nullptr;
};
