/* A player that ends at once: what is measured is starting it. */
int main(void) { return 0; }
