#pragma once
// The ids code outside their families names.
enum WindowId : int {
    WindowScreen = 0,
    WindowBeta = 7,
    WindowReserved9 = 9, // a reserved window
};
