// The resources of this library are linked in as object files; this translation unit only gives
// the library a body.
namespace quendra_resources {
int anchor = 0;
}
