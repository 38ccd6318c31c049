# lld links the many test executables three to four times faster than the default linker
# (most of a rebuild after a small change is linking), so it is used wherever it is installed.
option(KL_LLD "Link with lld when it is installed" ON)
if(KL_LLD)
  find_program(KL_LD_LLD ld.lld)
  if(KL_LD_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()
