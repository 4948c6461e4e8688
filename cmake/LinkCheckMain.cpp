// The program of every layer library's link check (cmake/QmLayers.cmake): it only has to link.
int main() {
    return 0;
}
