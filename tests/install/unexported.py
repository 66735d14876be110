"""Prints each function and static variable that the installed headers declare and leave to the library, but that the
library does not export: a host that used one would not link. Exits with 1 if there is any.

Arguments: clang's JSON dump of the declarations in Ombix, and the library's exported symbols, one a line.
Templates are passed over, as are friends, which only a call with an argument of their class can reach.
"""

import json
import sys

FUNCTIONS = {"FunctionDecl", "CXXMethodDecl", "CXXConstructorDecl", "CXXDestructorDecl", "CXXConversionDecl"}
SKIPPED = {"ClassTemplateDecl", "ClassTemplateSpecializationDecl", "ClassTemplatePartialSpecializationDecl",
           "FunctionTemplateDecl", "FriendDecl"}


def dumps(text):
    """The dump holds one JSON object for each declaration that matched."""
    decoder = json.JSONDecoder()
    position = text.find("{")
    while position >= 0:
        node, position = decoder.raw_decode(text, position)
        yield node
        position = text.find("{", position)


def declarations(node):
    """The functions and variables of namespaces and classes, outside templates and friends."""
    if node.get("kind") in SKIPPED:
        return
    if node.get("kind") in FUNCTIONS or node.get("kind") == "VarDecl":
        yield node
        return
    for child in node.get("inner", []):
        yield from declarations(child)


def is_defined(node):
    """Defined where it is declared, or needing no definition of its own."""
    if node.get("kind") == "VarDecl":
        return "init" in node or node.get("storageClass") not in ("static", "extern")
    return (node.get("explicitlyDefaulted") or node.get("explicitlyDeleted") or node.get("isImplicit")
            or (node.get("pure") and node.get("kind") != "CXXDestructorDecl")
            or any(child.get("kind") == "CompoundStmt" for child in node.get("inner", [])))


def main(dump_path, exported_path):
    with open(exported_path) as exported_file:
        exported = set(exported_file.read().split())
    with open(dump_path) as dump_file:
        nodes = [node for root in dumps(dump_file.read()) for node in declarations(root)]
    # Each declaration of an entity leads back to its first, and a definition anywhere counts for all of them.
    previous = {node["id"]: node.get("previousDecl") for node in nodes}

    def first(node_id):
        while previous.get(node_id):
            node_id = previous[node_id]
        return node_id

    defined = {first(node["id"]) for node in nodes if is_defined(node)}
    missing = sorted({node["mangledName"] for node in nodes
                      if first(node["id"]) not in defined and node.get("mangledName", "") not in exported})
    for name in missing:
        print("Declared for hosts but not exported:", name)
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
