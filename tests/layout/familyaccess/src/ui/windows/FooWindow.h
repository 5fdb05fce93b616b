#pragma once
// A family the check knows by its accessor.

class CFooWindow final {
public:
    int page = 0;
};

CFooWindow& TheFooWindow();
