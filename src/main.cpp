#include <cstdio>

int main() {
    std::puts("Kelvoria: the game itself is not built yet.");
    return 0;
}
