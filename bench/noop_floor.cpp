// The floor of a replay check in a process of its own: a program linked to the runner's
// libraries (CMake keeps every one of them, used or not) that starts, does nothing and ends.
int main() { return 0; }
