// The baseline of the whole-process benchmark: startup, exit and the memory of
// a C++ program that does nothing, built like `ranking`.
int main() {}
