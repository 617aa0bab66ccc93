import type { MindGraph } from '../api';

type Node = [id: string, kind: string, name: string, system: string, heat: number];
type Link = [source: string, target: string, weight: number];

const NODES: Node[] = [
  ['CLAS:ZCL_SD_PRICING', 'abap_object', 'ZCL_SD_PRICING', 'DEV', 16],
  ['CLAS:ZCL_SD_ORDER', 'abap_object', 'ZCL_SD_ORDER', 'DEV', 11],
  ['INTF:ZSD_ORDER_FACADE', 'abap_object', 'ZSD_ORDER_FACADE', 'DEV', 5],
  ['TABL:ZSD_PRICING_HDR', 'abap_object', 'ZSD_PRICING_HDR', 'DEV', 9],
  ['TABL:ZSD_PRICING_ITM', 'abap_object', 'ZSD_PRICING_ITM', 'DEV', 4],
  ['TABL:VBAK', 'abap_object', 'VBAK', 'DEV', 8],
  ['TABL:VBAP', 'abap_object', 'VBAP', 'DEV', 6],
  ['TABL:A005', 'abap_object', 'A005', 'DEV', 7],
  ['TVARVC:Z_PRICE_LIMIT', 'config', 'Z_PRICE_LIMIT', 'DEV', 6],
  ['TVARVC:Z_BUKRS_ACTIVE', 'config', 'Z_BUKRS_ACTIVE', 'DEV', 3],
  ['CLAS:ZCL_DEMO_CLASS', 'abap_object', 'ZCL_DEMO_CLASS', 'DEV', 3],
  ['CLAS:ZCL_MM_PURCHASE', 'abap_object', 'ZCL_MM_PURCHASE', 'QA', 8],
  ['TABL:EKKO', 'abap_object', 'EKKO', 'QA', 6],
  ['TABL:EKPO', 'abap_object', 'EKPO', 'QA', 5],
  ['TABL:MARA', 'abap_object', 'MARA', 'QA', 7],
  ['TABL:ZMM_VENDOR_HOLD', 'abap_object', 'ZMM_VENDOR_HOLD', 'QA', 4],
  ['TVARVC:Z_TAX_GRP', 'config', 'Z_TAX_GRP', 'QA', 4],
  ['CLAS:ZCL_FI_RECON', 'abap_object', 'ZCL_FI_RECON', 'PRD', 10],
  ['TABL:BKPF', 'abap_object', 'BKPF', 'PRD', 7],
  ['TABL:BSEG', 'abap_object', 'BSEG', 'PRD', 6],
  ['TABL:ZFI_TAX_RATE', 'abap_object', 'ZFI_TAX_RATE', 'PRD', 5],
  ['TABL:T001', 'abap_object', 'T001', 'PRD', 5],
  ['concept:order-to-cash', 'concept', 'Order-to-Cash', '', 13],
  ['concept:procure-to-pay', 'concept', 'Procure-to-Pay', '', 9],
  ['concept:pricing', 'concept', 'Pricing', '', 11],
  ['concept:credit-customer', 'concept', 'Credit & Customer', '', 5],
  ['concept:financial-close', 'concept', 'Financial Close', '', 6],
  ['concept:preshipped-knowledge', 'concept', 'SAP Knowledge Base', '', 8],
  ['session:incident-247', 'session', 'RCA — pricing incident #247', '', 7],
  ['session:clean-core-assess', 'session', 'Clean-core assessment', '', 4],
];

const LINKS: Record<string, Link[]> = {
  references: [
    ['CLAS:ZCL_SD_PRICING', 'TABL:ZSD_PRICING_HDR', 8],
    ['CLAS:ZCL_SD_PRICING', 'TABL:A005', 6],
    ['CLAS:ZCL_SD_PRICING', 'TABL:ZSD_PRICING_ITM', 4],
    ['TABL:ZSD_PRICING_HDR', 'TABL:ZSD_PRICING_ITM', 3],
    ['CLAS:ZCL_SD_ORDER', 'TABL:VBAK', 7],
    ['CLAS:ZCL_SD_ORDER', 'TABL:VBAP', 5],
    ['CLAS:ZCL_MM_PURCHASE', 'TABL:EKKO', 6],
    ['CLAS:ZCL_MM_PURCHASE', 'TABL:MARA', 7],
    ['CLAS:ZCL_FI_RECON', 'TABL:BKPF', 7],
    ['CLAS:ZCL_FI_RECON', 'TABL:BSEG', 5],
    ['CLAS:ZCL_FI_RECON', 'TABL:ZFI_TAX_RATE', 4],
  ],
  calls: [
    ['CLAS:ZCL_SD_ORDER', 'CLAS:ZCL_SD_PRICING', 9],
    ['CLAS:ZCL_SD_ORDER', 'INTF:ZSD_ORDER_FACADE', 4],
    ['CLAS:ZCL_MM_PURCHASE', 'CLAS:ZCL_FI_RECON', 5],
  ],
  uses: [
    ['CLAS:ZCL_SD_PRICING', 'TVARVC:Z_PRICE_LIMIT', 5],
    ['CLAS:ZCL_FI_RECON', 'TVARVC:Z_TAX_GRP', 4],
    ['CLAS:ZCL_MM_PURCHASE', 'TABL:ZMM_VENDOR_HOLD', 3],
    ['CLAS:ZCL_SD_ORDER', 'TABL:T001', 3],
  ],
  affects: [
    ['TVARVC:Z_PRICE_LIMIT', 'CLAS:ZCL_SD_PRICING', 6],
    ['TVARVC:Z_BUKRS_ACTIVE', 'TABL:T001', 3],
    ['TABL:ZFI_TAX_RATE', 'concept:pricing', 4],
    ['TVARVC:Z_TAX_GRP', 'concept:pricing', 3],
  ],
  co_occurs: [
    ['concept:order-to-cash', 'TABL:VBAK', 8],
    ['concept:order-to-cash', 'TABL:VBAP', 6],
    ['concept:order-to-cash', 'CLAS:ZCL_SD_ORDER', 7],
    ['concept:order-to-cash', 'concept:pricing', 9],
    ['concept:order-to-cash', 'concept:credit-customer', 5],
    ['concept:procure-to-pay', 'TABL:EKKO', 6],
    ['concept:procure-to-pay', 'TABL:EKPO', 5],
    ['concept:procure-to-pay', 'TABL:MARA', 6],
    ['concept:procure-to-pay', 'CLAS:ZCL_MM_PURCHASE', 7],
    ['concept:procure-to-pay', 'concept:financial-close', 4],
    ['concept:pricing', 'TABL:A005', 6],
    ['concept:pricing', 'CLAS:ZCL_SD_PRICING', 8],
    ['concept:pricing', 'TABL:ZSD_PRICING_HDR', 5],
    ['concept:financial-close', 'TABL:BKPF', 6],
    ['concept:financial-close', 'TABL:BSEG', 5],
    ['concept:financial-close', 'CLAS:ZCL_FI_RECON', 6],
    ['concept:preshipped-knowledge', 'concept:order-to-cash', 5],
    ['concept:preshipped-knowledge', 'concept:procure-to-pay', 4],
    ['concept:preshipped-knowledge', 'concept:pricing', 5],
    ['concept:preshipped-knowledge', 'CLAS:ZCL_SD_PRICING', 4],
    ['concept:preshipped-knowledge', 'CLAS:ZCL_DEMO_CLASS', 2],
    ['session:incident-247', 'concept:order-to-cash', 6],
    ['session:incident-247', 'CLAS:ZCL_SD_PRICING', 5],
    ['session:incident-247', 'TABL:A005', 4],
    ['session:incident-247', 'concept:pricing', 5],
    ['session:clean-core-assess', 'CLAS:ZCL_DEMO_CLASS', 4],
    ['session:clean-core-assess', 'concept:preshipped-knowledge', 3],
  ],
};

/** The canned memory graph: objects and configuration of three systems, concepts and sessions. */
export function demoMindGraph(): MindGraph {
  return {
    focus: '',
    nodes: NODES.map(([id, kind, name, system, heat]) => ({ id, kind, name, system, heat })),
    links: Object.entries(LINKS).flatMap(([kind, rows]) =>
      rows.map(([source, target, weight]) => ({ source, target, kind, weight })),
    ),
  };
}
