// The layer's one dispatch on window ids.
int Dispatch(int id) {
    switch (id) {
    case WindowFinance: return 1;
    default: return 0;
    }
}
