// Below the windows only FrontDialog, the tables and the id calls count.
bool Other(int id) { return FrontDialog == 92 || id == 92 || IsWindowOpen(88); }
