// kqhost: the host application's command line (filled in with the host core).
int main() { return 0; }
