'use strict';
// The build under measure: the site address compiled into it decides where the demo site must
// listen, so it must be the local demo site. Sets LUDORA_SITE_PORT for the e2e harness.
const fs = require('fs');
const path = require('path');

function useDemoBuild(buildDir) {
  const cache = fs.readFileSync(path.join(buildDir, 'CMakeCache.txt'), 'utf8');
  const siteUrl = (cache.match(/^ORU_SITE_URL:\w+=(.*)$/m) || [])[1];
  if (!siteUrl || !siteUrl.startsWith('http://127.0.0.1:') || !new URL(siteUrl).port) {
    throw new Error(`the build's site address ${siteUrl} is not the local demo site (http://127.0.0.1:<port>/)`);
  }
  process.env.LUDORA_SITE_PORT = new URL(siteUrl).port;
  return siteUrl;
}

module.exports = { useDemoBuild };
