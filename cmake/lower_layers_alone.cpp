// The console, board and program layers linked whole without the host; the
// link succeeds only when none of them refers to host code.
int main() { return 0; }
