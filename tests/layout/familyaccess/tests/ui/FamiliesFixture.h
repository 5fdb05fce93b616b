// The tests' fixture reaches a family of the set in service by its class.
template<class F>
F& Family() {
    return ServedFamily<F>();
}
inline int FooPageOfFixture() { return ServedFamily<CFooWindow>().page; }
