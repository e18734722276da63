# Debian packages, one per install component (see KestrelInstall.cmake):
#   libkestrel32-0       the library                      (component library)
#   libkestrel32-qt      its certificate window in Qt     (component library_qt)
#   libkestrel32-dev     header, pkg-config, CMake files  (component development)
#   kestrel              kestrel and gnre-sim             (component programs)
#   kestrel-editores     marimba, tessera, quillon        (component editors)
# The documents (component docs) go into each of them. Built with `cpack -G DEB` in a build folder.
set(CPACK_PACKAGE_NAME kestrel)
set(CPACK_PACKAGE_VENDOR "the kestrel developers")
set(CPACK_PACKAGE_CONTACT "the kestrel developers <kestrel@localhost>")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)  # dpkg-shlibdeps finds the libraries each package needs
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)

set(CPACK_COMPONENTS_ALL library library_qt development programs editors)
set(CPACK_COMPONENT_LIBRARY_DISPLAY_NAME "libkestrel32-0")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkestrel32-0)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_DESCRIPTION
  "kestrel32: biblioteca C para os web services da GNRE\n Monta o envelope SOAP 1.2, envia a mensagem por HTTPS com o certificado do cliente e devolve\n a resposta do Portal GNRE (GnreLoteRecepcao, GnreResultadoLote, GnreConfigUF).")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SUGGESTS "libkestrel32-qt")
# The system's authorities (/etc/ssl/certs): the library verifies the portal's chain against them.
# libcurl only recommends the package, so a minimal system may lack it.
set(CPACK_DEBIAN_LIBRARY_PACKAGE_DEPENDS "ca-certificates")

set(CPACK_DEBIAN_LIBRARY_QT_PACKAGE_NAME libkestrel32-qt)
set(CPACK_DEBIAN_LIBRARY_QT_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_LIBRARY_QT_DEPENDS library)
set(CPACK_COMPONENT_LIBRARY_QT_DESCRIPTION
  "kestrel32: janela de escolha do certificado (Qt 6)\n Sem este pacote a biblioteca não abre janelas: as mensagens vão para a saída de erro.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkestrel32-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
# kestrel32.pc is how hosts find the header and the library.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "pkg-config")
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "kestrel32: arquivos para compilar programas com a biblioteca\n Cabeçalho kestrel32.h, arquivo do pkg-config e pacote CMake (kestrel32::kestrel32).")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME kestrel)
set(CPACK_COMPONENT_PROGRAMS_DEPENDS library)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "kestrel e gnre-sim: linha de comando da GNRE e simulador local\n kestrel envia lotes, consulta resultados e configurações da UF pela kestrel32 e cuida do\n repositório de certificados; gnre-sim é um substituto local do Portal GNRE para testes.")

set(CPACK_DEBIAN_EDITORS_PACKAGE_NAME kestrel-editores)
set(CPACK_DEBIAN_EDITORS_PACKAGE_DEPENDS "libqt6svg6, shared-mime-info")
set(CPACK_COMPONENT_EDITORS_DESCRIPTION
  "marimba, tessera e quillon: editores das mensagens da GNRE\n Montam e abrem o lote de guias, a consulta de resultado e a consulta de configurações da UF,\n e mostram as respostas gravadas pela kestrel32.")

# Each package carries the license (as Debian's copyright file) and the change log, for the
# components this tree builds.
foreach(pair IN ITEMS kestrel32:library:libkestrel32-0 kestrel32_qt:library_qt:libkestrel32-qt
                      kestrel32:development:libkestrel32-dev kestrel:programs:kestrel marimba:editors:kestrel-editores)
  string(REPLACE ":" ";" parts "${pair}")
  list(GET parts 0 target)
  list(GET parts 1 component)
  list(GET parts 2 package)
  if(TARGET ${target})
    install(FILES "${PROJECT_SOURCE_DIR}/LICENSE" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}"
      RENAME copyright COMPONENT ${component})
    install(FILES "${PROJECT_SOURCE_DIR}/CHANGELOG.md" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/${package}"
      COMPONENT ${component})
  endif()
endforeach()
# The installed README speaks of installed paths; the project's own, which speaks of a source tree,
# goes beside it. The examples that the help texts name go with the programs.
install(FILES "${PROJECT_SOURCE_DIR}/docs/LEIA-ME.pacote.md" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrel"
  RENAME README.md COMPONENT programs)
install(FILES "${PROJECT_SOURCE_DIR}/README.md" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrel"
  RENAME README.projeto.md COMPONENT programs)
install(DIRECTORY "${PROJECT_SOURCE_DIR}/examples/" DESTINATION "${CMAKE_INSTALL_DATAROOTDIR}/doc/kestrel/examples"
  COMPONENT programs)

include(CPack)
