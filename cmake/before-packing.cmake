# Run by cpack on its staging folder, before it packs, so that the package does not depend on the
# machine that packs: folders are rwxr-xr-x whatever the umask, and the .zip, which records file
# times in local time, writes them as UTC whatever the time zone.
file(CHMOD_RECURSE ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE
     OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(ENV{TZ} UTC0)
