# Files compiled on their own in the unity builds, each with the reason it
# cannot share a translation unit with its neighbours. A file-local name (in
# an anonymous namespace or static) that another file of the folder also
# declares is no reason for long: give one of them a distinct name, or give
# the helper one home in a header, and the file leaves this list.
set(KV_UNITY_ALONE
)
