// Entry of the program (the game is being written).
#include <cstdio>

int main() {
    std::puts("Kribbelnest: the game is not complete yet.");
    return 0;
}
