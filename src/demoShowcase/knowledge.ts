import type { KBDocSummary, KBEntity } from '../api';
import { SHOWCASE_T0 } from './settings';

const PACKAGE = '$ZDEMO';

function object(name: string, objectType: string): KBEntity {
  return {
    id: `okf:obj/${name}`,
    type: 'AbapObject',
    objectType,
    package: PACKAGE,
    provenance: { source: 'TADIR', observedAt: SHOWCASE_T0, trace: 'run-demo' },
  };
}

function config(
  table: string,
  keyName: string,
  keyValue: string,
  value: string,
  id: string,
): KBEntity {
  return {
    id,
    type: 'ConfigNode',
    table,
    key: { [keyName]: keyValue },
    value,
    provenance: { source: table, observedAt: SHOWCASE_T0, trace: 'run-demo' },
  };
}

/** The grounded knowledge twin: seven repository objects and four configuration values. */
export function showcaseEntities(): KBEntity[] {
  return [
    object('ZCL_SD_PRICING', 'CLAS'),
    object('ZCL_SD_ORDER', 'CLAS'),
    object('ZCL_MM_PURCHASE', 'CLAS'),
    object('ZCL_FI_RECON', 'CLAS'),
    object('ZSD_PRICING_HDR', 'TABL'),
    object('ZSD_ORDER_FACADE', 'INTF'),
    object('ZDEMO_REPORT', 'PROG'),
    config('TVARVC', 'NAME', 'BUKRS_ACTIVE', '1000', 'okf:cfg/TVARVC/BUKRS_ACTIVE'),
    config('TVARVC', 'NAME', 'Z_PRICE_LIMIT', '9999.00', 'okf:cfg/TVARVC/Z_PRICE_LIMIT'),
    config('T001', 'BUKRS', '1000', 'Demo Company Code', 'okf:cfg/T001/1000'),
    config('ZMM_TAX_GRP', 'TAXGRP', 'VAT', 'VAT', 'okf:cfg/ZMM_TAX_GRP/VAT'),
  ];
}

export function showcaseKnowledgeDocs(): KBDocSummary[] {
  return [
    { kind: 'configCatalog', name: 'config-catalog.md' },
    { kind: 'dataFlowMap', name: 'data-flow-map.md' },
    { kind: 'moduleHandbook', name: 'module-handbook-_ZDEMO.md' },
    { kind: 'moduleHandbook', name: 'module-handbook-sd.md' },
    { kind: 'moduleHandbook', name: 'module-handbook-mm.md' },
    { kind: 'moduleHandbook', name: 'module-handbook-fi.md' },
  ];
}
