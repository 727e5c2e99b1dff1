// Program entry; start-up lives in the frame library.
int main() { return 0; }
