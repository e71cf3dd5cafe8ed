# Writes the package's copyright file: the template, then for every npm module whose
# files the executable embeds its name, version, author and licence, and the licence
# text the module ships, so that the notices follow the locked versions. A licence
# that Debian keeps in /usr/share/common-licenses is named there instead of copied, as
# Debian's policy asks.
#
# Input:  TEMPLATE  packaging/copyright.in, with @EMBEDDED_WORKS@ where the list goes
#         MODULES   the modules' folders, separated by semicolons
#         OUTPUT    the file to write
if(NOT TEMPLATE OR NOT MODULES OR NOT OUTPUT)
  message(FATAL_ERROR "WriteCopyright.cmake needs -DTEMPLATE=... -DMODULES=... and -DOUTPUT=...")
endif()

set(list "")
set(texts "")
foreach(module IN LISTS MODULES)
  file(READ "${module}/package.json" manifest)
  string(JSON name GET "${manifest}" name)
  string(JSON version GET "${manifest}" version)
  string(JSON licence GET "${manifest}" license)
  string(JSON author GET "${manifest}" author)
  string(APPEND list "- ${name} ${version}, by ${author}, licence ${licence}")
  if(EXISTS "/usr/share/common-licenses/${licence}")
    string(APPEND list " (/usr/share/common-licenses/${licence})")
  elseif(EXISTS "${module}/LICENSE")
    file(READ "${module}/LICENSE" text)
    string(APPEND texts "\n== ${name} ${version} ==\n\n${text}")
  endif()
  string(APPEND list "\n")
endforeach()
set(EMBEDDED_WORKS "${list}${texts}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
