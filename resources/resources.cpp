// Anchor for the embedded resource objects; the files themselves are listed in CMake.
namespace tvk_resources_anchor
{
int anchor = 0;
}
