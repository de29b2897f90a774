# Writes a C++ source holding the configuration documents as string literals.
# Inputs: CONFIG_DOC, CAPABILITY_DOC, PERMISSIONS_DOC, OUTPUT.
file(READ "${CONFIG_DOC}" config_text)
file(READ "${CAPABILITY_DOC}" capability_text)
file(READ "${PERMISSIONS_DOC}" permissions_text)
foreach(text IN ITEMS config_text capability_text permissions_text)
  string(FIND "${${text}}" ")oru_document\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "a configuration document contains the literal delimiter")
  endif()
endforeach()
file(WRITE "${OUTPUT}.tmp" "#include \"config/embedded_documents.h\"\n"
  "namespace oru::config::embedded {\n"
  "const std::string_view kConfigDocument = R\"oru_document(${config_text})oru_document\";\n"
  "const std::string_view kCapabilityDocument = R\"oru_document(${capability_text})oru_document\";\n"
  "const std::string_view kPermissionsDocument = R\"oru_document(${permissions_text})oru_document\";\n"
  "}\n")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.tmp")
