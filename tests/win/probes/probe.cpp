// A program that only carries resources, for reading them back.
int main() { return 0; }
