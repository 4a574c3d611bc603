// The program of every layer check: it does nothing. What is checked is that
// it links, with every object of one core module and only the modules below
// it (src/CMakeLists.txt).
int main() {
    return 0;
}
