// The reference for the start-up figures: a program that links nothing and does nothing.
int main(void) { return 0; }
