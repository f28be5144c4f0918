// Renders the ZPL jobs stored by printer-sink to PNG files beside them (one PNG per label), to
// look at what a printer would print. Needs Node and the npm package zpl-renderer-js:
//   npm install --prefix /tmp/zpl zpl-renderer-js && NODE_PATH=/tmp/zpl/node_modules node render-zpl.cjs DIR/job-*.prn
// Label size: 4 x 2 inches at 203 dpi, unless ZPL_WIDTH_MM / ZPL_HEIGHT_MM / ZPL_DPMM say otherwise.
const fs = require("node:fs");
const { ready } = require("zpl-renderer-js");

(async () => {
  const { api } = await ready;
  const width = Number(process.env.ZPL_WIDTH_MM || 101.6), height = Number(process.env.ZPL_HEIGHT_MM || 50.8);
  const dpmm = Number(process.env.ZPL_DPMM || 8);
  for (const file of process.argv.slice(2)) {
    const labels = await api.zplToBase64MultipleAsync(fs.readFileSync(file, "utf8"), width, height, dpmm);
    labels.forEach((png, i) => {
      const out = file.replace(/\.prn$/, "") + `-${i + 1}.png`;
      fs.writeFileSync(out, Buffer.from(png, "base64"));
      console.log(out);
    });
  }
})().catch((e) => {
  console.error(e);
  process.exit(1);
});
