// The program's entry; the window and the board join as their layers land.
int main() {
    return 0;
}
