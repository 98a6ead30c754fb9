# Warnings for our own targets only; call ts_warnings(target).
function(ts_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()
