// valdrin-iqlist: writes the iq list file.
int main() { return 0; }
