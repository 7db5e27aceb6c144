#!/usr/bin/python3
"""Validates shows against the JSON Schema that `quillfen schema` writes: the embedded show, the
tests' fixture show and the show format document's complete example must pass, and sources with
a misspelt field, a value of the wrong kind or outside its field's limits, or an unknown class
must not.

    check_show_schema.py QUILLFEN EMBEDDED.yaml FIXTURE.yaml SHOW-FORMAT.md
"""
import json
import re
import subprocess
import sys

import jsonschema
import yaml


def main():
    quillfen, embedded, fixture, document = sys.argv[1:5]
    schema = json.loads(subprocess.run([quillfen, "schema"], check=True, capture_output=True,
                                       text=True).stdout)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)

    with open(document, encoding="utf-8") as f:
        text = f.read()
    example = re.search(r"## A complete example\s+```yaml\n(.*?)```", text, re.S).group(1)
    shows = {"embedded show": open(embedded, encoding="utf-8").read(),
             "fixture show": open(fixture, encoding="utf-8").read(),
             "show format example": example}
    failed = False
    for name, source in shows.items():
        errors = list(validator.iter_errors(yaml.safe_load(source)))
        for error in errors[:5]:
            print(f"{name}: {'/'.join(map(str, error.absolute_path))}: {error.message[:300]}")
        failed |= bool(errors)

    # Every field of every class carries its meaning for the editor to show.
    structural = {"class", "name", "children", "childrenFollow", "childCount"}
    for key, definition in schema["definitions"].items():
        if not key.startswith("class."):
            continue
        for field, value in definition["properties"].items():
            if field not in structural and not value.get("description"):
                print(f"{key}.{field} has no description")
                failed = True
    if "pixels" not in schema["definitions"]["class.Blur"]["properties"]["radius"]["description"]:
        print("class.Blur.radius: the description does not give the unit")
        failed = True

    # A field's default is what an editor offers, and what its description says.
    defaults = {("Layer2D", "scale"): [1, 1], ("Layer2D", "color"): "#ffffffff",
                ("Camera", "fieldOfView"): 45, ("BitmapToRender", "magFilter"): 9729}
    for (cls, field), value in defaults.items():
        prop = schema["definitions"]["class." + cls]["properties"][field]
        if prop.get("default") != value or "default " + json.dumps(value) not in prop["description"]:
            print(f"class.{cls}.{field}: default {prop.get('default')!r}, wanted {value!r}")
            failed = True

    # Raw sizes are required, unless a PNG gives them.
    if not validator.is_valid(yaml.safe_load(
            "nodes:\n  - {class: ExternalBitmapRAW, pixels: {png: a.png}}\n")):
        print("raw pixels from a PNG without their sizes did not pass the schema")
        failed = True

    wrong = {
        "a misspelt field": "nodes:\n  - {class: FloatOperator, valu: 1}\n",
        "a list for a Float": "nodes:\n  - {class: FloatOperator, value: [1, 2]}\n",
        "an unknown class": "nodes:\n  - {class: FloatOperater}\n",
        "a bad interpolation": "nodes:\n  - {class: FloatOperator, value: "
                               "{keys: [{time: 0, value: 1, in: wobbly}]}}\n",
        "a clip without an end": "timeline:\n  - - {node: a, start: 0}\n",
        "an unknown top-level key": "nodez: []\n",
        "a radius past its maximum": "nodes:\n  - {class: Blur, radius: 5000}\n",
        "a size past its maximum": "nodes:\n  - {class: Canvas, width: 4097, height: 1}\n",
        "a component below its minimum": "nodes:\n  - {class: Plane, segments: [1, 2]}\n",
        "a Canvas without its width": "nodes:\n  - {class: Canvas, height: 4}\n",
        "raw pixels without sizes or a PNG": "nodes:\n  - {class: ExternalBitmapRAW}\n",
    }
    for name, source in wrong.items():
        if validator.is_valid(yaml.safe_load(source)):
            print(f"{name} passed the schema")
            failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
