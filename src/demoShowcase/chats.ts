import type { Chat, ChatToolInteraction, ChatTree, ChatTurn } from '../api';
import { FIT_GAP_REPORT_HTML } from './report';
import { SHOWCASE_T0, SHOWCASE_T1, SHOWCASE_T2, SHOWCASE_T3 } from './settings';

function tool(
  toolCallId: string,
  toolName: string,
  args: Record<string, unknown>,
  systemId: string,
  result: string,
): ChatToolInteraction {
  return { toolCallId, toolName, args, result, isError: false, denied: false, systemId };
}

function exchange(
  ids: [string, string],
  times: [string, string],
  question: string,
  tools: ChatToolInteraction[],
  answer: string,
): ChatTurn[] {
  return [
    { id: ids[0], role: 'user', content: question, createdAt: times[0] },
    { id: ids[1], role: 'assistant', content: answer, tools, createdAt: times[1] },
  ];
}

function chat(
  id: string,
  title: string,
  systemIds: string[],
  createdAt: string,
  updatedAt: string,
  turns: ChatTurn[],
): Chat {
  const row: Chat = { id, title, createdAt, updatedAt, turns };
  if (systemIds.length > 0) row.systemIds = systemIds;
  return row;
}

const RCA_ANSWER = [
  '**Root cause:** the PR00 condition record KNUMH=0000000123 for customer 100045 is missing on PRD (A005 has 412 rows on DEV against 411 on PRD), because transport TR-EXAMPLE was never imported into PRD.',
  '**Fix:** import transport TR-EXAMPLE into PRD, then re-run pricing for the open orders of customer 100045.',
  '_Every claim above is grounded in the indexed twin of DEV and PRD._',
].join('\n\n');

const CLEAN_CORE_ANSWER = [
  '**Assessment:** 3 of 7 objects in $ZDEV use released APIs only; the other 4 carry ATC cloud-readiness findings, the most serious a direct SELECT on MARA in ZCL_DEMO_CLASS.',
  '**Remediation:** replace the MARA access with the released CDS view I_Product, then re-run the ATC cloud-readiness check on the package.',
].join('\n\n');

const INCIDENT_ANSWER = [
  '**QA incident snapshot:** 3 stuck SM37 jobs (TBG_*), 2 ST22 dumps (MESSAGE_TYPE_X), no stuck SM13 updates.',
  '**Likely cause:** TBG_POST_VENDORS keeps retrying against a lock on EKKO, so the ZCL_MM_PURCHASE posting fails; release the lock and restart the job.',
].join('\n\n');

const FIT_GAP_ANSWER = [
  'Here is the fit-gap analysis for SD module (DEV vs QA):',
  '',
  '**3 gaps identified. 2 are transport-related, 1 is a configuration drift.**',
  '',
  '```html-report title="Fit-Gap — DEV vs QA"',
  FIT_GAP_REPORT_HTML,
  '```',
  '',
  'The full HTML report is shown in the preview panel.',
].join('\n');

/** The seeded chat tree: a clean landing chat and four pre-filled conversations. */
export function showcaseChats(): ChatTree {
  const chats: Chat[] = [
    chat('chat-fresh', 'New chat', [], SHOWCASE_T3, SHOWCASE_T3, []),
    chat(
      'chat-rca',
      'Order-to-cash RCA — DEV↔PRD',
      ['sys-dev', 'sys-prd'],
      SHOWCASE_T0,
      SHOWCASE_T1,
      exchange(
        ['turn-rca-u1', 'turn-rca-a1'],
        [SHOWCASE_T0, SHOWCASE_T1],
        'Customer 100045 sees wrong prices on PRD, but DEV looks correct. Why? Compare the two systems.',
        [
          tool(
            'tc-rca-1',
            'GetTable',
            { table_name: 'A005' },
            'sys-dev',
            'DEV A005: 412 rows — KNUMH=0000000123 present for customer 100045 (condition type PR00).',
          ),
          tool(
            'tc-rca-2',
            'GetTable',
            { table_name: 'A005' },
            'sys-prd',
            'PRD A005: 411 rows — KNUMH=0000000123 MISSING for customer 100045.',
          ),
          tool(
            'tc-rca-3',
            'CompareTwins',
            { source: 'DEV', target: 'PRD', scope: 'SD pricing' },
            'sys-dev',
            '1 condition record missing on PRD; transport TR-EXAMPLE not imported into PRD.',
          ),
        ],
        RCA_ANSWER,
      ),
    ),
    chat(
      'chat-clean-core',
      'Clean-core assessment',
      ['sys-dev'],
      SHOWCASE_T1,
      SHOWCASE_T2,
      exchange(
        ['turn-cc-u1', 'turn-cc-a1'],
        [SHOWCASE_T1, SHOWCASE_T2],
        'Assess package $ZDEV for ABAP Cloud compatibility.',
        [
          tool(
            'tc-cc-1',
            'InspectPackage',
            { package: '$ZDEV' },
            'sys-dev',
            '7 objects: 4 CLAS, 1 INTF, 1 PROG, 1 TABL. ATC cloud-readiness: 4 findings.',
          ),
          tool(
            'tc-cc-2',
            'GetSource',
            { name: 'ZCL_DEMO_CLASS' },
            'sys-dev',
            'Direct SELECT on MARA (line 42) — non-released table access.',
          ),
        ],
        CLEAN_CORE_ANSWER,
      ),
    ),
    chat(
      'chat-incident',
      'QA incident — stuck updates',
      ['sys-qa'],
      SHOWCASE_T2,
      SHOWCASE_T3,
      exchange(
        ['turn-inc-u1', 'turn-inc-a1'],
        [SHOWCASE_T2, SHOWCASE_T3],
        'QA has stuck update jobs. Give me an incident snapshot.',
        [
          tool(
            'tc-inc-1',
            'SystemHealthCheck',
            {},
            'sys-qa',
            'QA: 3 stuck SM37 jobs (TBG_*), 2 ST22 dumps (MESSAGE_TYPE_X), 0 stuck SM13 updates.',
          ),
          tool(
            'tc-inc-2',
            'JobBatchTriage',
            { jobPrefix: 'TBG_' },
            'sys-qa',
            'TBG_POST_VENDORS retrying against locked EKKO; ZCL_MM_PURCHASE posting failed.',
          ),
        ],
        INCIDENT_ANSWER,
      ),
    ),
    chat(
      'chat-html-report',
      'Fit-Gap — DEV vs QA',
      ['sys-dev', 'sys-qa'],
      SHOWCASE_T2,
      SHOWCASE_T3,
      exchange(
        ['turn-fg-u1', 'turn-fg-a1'],
        [SHOWCASE_T2, SHOWCASE_T3],
        'Run a fit-gap analysis between DEV and QA for the SD module.',
        [
          tool(
            'tc-fg-1',
            'CompareTwins',
            { source: 'DEV', target: 'QA', scope: 'SD' },
            'sys-dev',
            '3 gaps found: pricing condition records, custom Z-table ZSD_CFG, transport TR-EXAMPLE not imported.',
          ),
        ],
        FIT_GAP_ANSWER,
      ),
    ),
  ];
  return {
    workspaces: [
      { id: 'ws-demo', name: 'Workspace', chats, createdAt: SHOWCASE_T0, updatedAt: SHOWCASE_T3 },
    ],
    activeWorkspaceId: 'ws-demo',
    activeChatId: 'chat-fresh',
  };
}
